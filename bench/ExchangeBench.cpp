// Exchange files: importing a large profile (500 keys, 100 macros of 100 events each) into a store
// on a real file, checks and one transaction included.

#include "app/exchange/ProfileExchange.h"
#include "app/store/ConfigStore.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// With 500 keys and 100 macros, every fifth key (500 / 100) plays a macro, so a good import
// reports 500 keys and 100 created macros.
constexpr int kKeys = 500;
constexpr int kMacros = 100;
constexpr int kEvents = 100;

// 250 keys on each of the two layers; every fifth key plays one of the macros.
std::string LargeProfile() {
    std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<profile>\n<profileinfo name=\"big\"/>\n<keyitems>\n";
    for (int i = 0; i < kKeys; ++i) {
        // Keys 0 to 249 go to layer 0 and keys 250 to 499 to layer 1, and the code starts again at
        // 1 on each layer: key 251 is layer 1, code 2.
        const int layer = i / 250;
        const int code = i % 250 + 1;
        // Key i plays macro 1000 + i / 5, so key 0 plays 1000 and key 495 plays 1099, which match
        // the macro_id values written below. Every other key is type 2 with value 5.
        const bool macro = i % (kKeys / kMacros) == 0;
        text += "<item fn_layer=\"" + std::to_string(layer) + "\" key_code=\"" + std::to_string(code) +
                "\" layout_value=\"0\" layout_desc=\"\" macro_type=\"" + (macro ? "3" : "2") +
                "\" macro_value=\"" + std::to_string(macro ? 1000 + i / (kKeys / kMacros) : 5) +
                "\" macro_value2=\"0\" macro_value3=\"0\" macro_desc=\"键 " + std::to_string(i) + "\"/>\n";
    }
    text += "</keyitems>\n";
    for (int m = 0; m < kMacros; ++m) {
        text += "<macroinfo name=\"宏 " + std::to_string(m) + "\" macro_id=\"" + std::to_string(1000 + m) +
                "\" times=\"1\" type=\"1\" delaytime=\"0\"><macroitems>\n";
        for (int e = 0; e < kEvents; ++e) {
            // Event types alternate between 2 and 3, and the delays run from 0 to 99.
            text += "<item desc=\"A\" type=\"" + std::to_string(2 + e % 2) + "\" value=\"4\" delay_time=\"" +
                    std::to_string(e) + "\"/>\n";
        }
        text += "</macroitems></macroinfo>\n";
    }
    return text + "</profile>\n";
}

void BM_ImportLargeProfile(benchmark::State& state) {
    std::string pattern = (std::filesystem::temp_directory_path() / "kwbench.XXXXXX").string();
    // mkdtemp replaces the XXXXXX inside pattern's own buffer, so pattern then names the folder it
    // created.
    if (!mkdtemp(pattern.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::filesystem::path folder = pattern;
    const std::filesystem::path file = folder / "big.xml";
    std::ofstream(file, std::ios::binary) << LargeProfile();
    {
        kw::ConfigStore store;
        if (!store.OpenStore(folder, L"Bench") || !store.CreateDefaultProfiles({L"Profile 1"})) {
            state.SkipWithError("the store could not be created");
            return;
        }
        kw::ProfileExchange exchange(store, L"Profile");
        for (auto _ : state) {
            const kw::ExchangeResult result = exchange.ImportProfile(file);
            // Checking the result and resetting the store are paused, so only the import itself is
            // timed.
            state.PauseTiming();
            if (!result.Ok() || result.keys != kKeys || result.macrosCreated != kMacros) {
                state.SkipWithError(("import failed: " + result.detail).c_str());
                break;
            }
            // Back to one profile and no macros, so every round imports into the same store.
            store.Exec("DELETE FROM t_key_macro_data; DELETE FROM t_macro_data; DELETE FROM t_macrorecord; "
                       "DELETE FROM t_profile_data WHERE profile > 1");
            store.SetActiveProfile(1);
            state.ResumeTiming();
        }
        store.Close();
    }
    // A removal error is caught in ec and ignored, so a leftover folder does not fail the run.
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}
BENCHMARK(BM_ImportLargeProfile)->Unit(benchmark::kMillisecond);

} // namespace
