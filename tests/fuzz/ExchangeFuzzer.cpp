// Feeds arbitrary bytes through the exchange file import: XML parsing, the range checks and the
// storing into a store of its own. Besides crashes, leaks and undefined behaviour it checks that a
// refused file leaves the store as it was.

#include "app/exchange/ProfileExchange.h"
#include "app/store/ConfigStore.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <unistd.h>

namespace {

struct FuzzStore {
    FuzzStore() {
        char folder[] = "/tmp/kw-exchange-fuzz-XXXXXX";
        if (!mkdtemp(folder) || !store.OpenStore(folder, L"fuzz")) {
            std::abort();
        }
        dir = folder;
        file = dir / "in.v1.xml";
    }
    ~FuzzStore() {
        store.Close();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // A rough fingerprint of every table an import writes.
    long long Rows() {
        std::lock_guard lock(store.StoreLock());
        kw::SQLiteStatement statement;
        long long total = 0;
        for (const char* sql :
             {"SELECT count(*) FROM t_profile_data", "SELECT count(*) FROM t_key_macro_data",
              "SELECT count(*) FROM t_key_otherdata", "SELECT count(*) FROM t_macro_data",
              "SELECT count(*) FROM t_macrorecord"}) {
            total = total * 4099 +
                    (store.Prepare(statement, sql) == 0 && statement.Step() == kw::SQLiteStatement::kRow
                         ? statement.ColumnInt(0)
                         : -1);
        }
        return total;
    }

    void Empty() {
        store.Exec("DELETE FROM t_key_macro_data; DELETE FROM t_key_otherdata; DELETE FROM t_macro_data; "
                   "DELETE FROM t_macrorecord; DELETE FROM t_profile_data WHERE profile > 3;");
    }

    std::filesystem::path dir;
    std::filesystem::path file;
    kw::ConfigStore store;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FuzzStore fuzz;
    std::ofstream(fuzz.file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    kw::ProfileExchange exchange(fuzz.store, L"Profile");
    const long long before = fuzz.Rows();
    const kw::ExchangeResult profile = exchange.ImportProfile(fuzz.file);
    if (!profile.Ok() && fuzz.Rows() != before) {
        std::abort(); // a refused profile file changed the store
    }
    const long long middle = fuzz.Rows();
    const kw::ExchangeResult macro = exchange.ImportMacro(fuzz.file);
    if (!macro.Ok() && fuzz.Rows() != middle) {
        std::abort();
    }
    if (profile.Ok() || macro.Ok()) {
        fuzz.Empty();
    }
    return 0;
}
