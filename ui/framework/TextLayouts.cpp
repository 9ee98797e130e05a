/*
 * Caches Pango layouts per thread, keyed by face, pixel size, style bits, text and wrap width.
 * Each thread owns a Pango context on its default cairo font map. A global generation counter,
 * bumped by FontsChanged, makes each thread drop its layouts and context and rebuild them on its
 * next Get. Returned layouts belong to the cache and stay valid only until that thread's cache is
 * cleared.
 */
#include "ui/framework/TextLayouts.h"

#include "base/TextConvert.h"
#include "ui/framework/FontRegistry.h"

#include <atomic>
#include <map>
#include <pango/pangofc-fontmap.h>
#include <tuple>

namespace vellum {

using kw::ToUtf8;

namespace {

// A fresh cache holds ~0u, never this counter's starting value, so the first Cache call on each
// thread always builds.
std::atomic<unsigned> g_fontGeneration{0};

using Key = std::tuple<std::wstring, int, int, std::wstring, int>;

struct ThreadCache {
    // ~0u marks a cache never built, which tells the first build apart from a rebuild after
    // FontsChanged.
    unsigned generation = ~0u;
    PangoContext* context = nullptr;
    std::map<Key, PangoLayout*> layouts;

    ~ThreadCache() {
        Clear();
        if (context) {
            g_object_unref(context);
            // The thread's font map goes with the thread.
            pango_cairo_font_map_set_default(nullptr);
        }
    }
    void Clear() {
        for (auto& [key, layout] : layouts) {
            g_object_unref(layout);
        }
        layouts.clear();
    }
};

ThreadCache& Cache() {
    thread_local ThreadCache cache;
    const unsigned generation = g_fontGeneration.load();
    if (!cache.context || cache.generation != generation) {
        cache.Clear();
        if (cache.context) {
            g_object_unref(cache.context);
        }
        FontRegistry::InstallAliases();
        PangoFontMap* map = pango_cairo_font_map_get_default();
        // Only on a rebuild does a fontconfig-backed map reread its configuration, so fonts
        // registered since the last build become visible.
        if (cache.generation != ~0u && PANGO_IS_FC_FONT_MAP(map)) {
            pango_fc_font_map_config_changed(PANGO_FC_FONT_MAP(map));
        }
        cache.context = pango_font_map_create_context(map);
        // Grey antialiasing and hinted metrics apply to every layout made from this context.
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
        pango_cairo_context_set_font_options(cache.context, options);
        cairo_font_options_destroy(options);
        cache.generation = generation;
    }
    return cache;
}

} // namespace

std::string TextLayouts::FamilyList(const std::wstring& face) {
    std::string family = ToUtf8(face);
    if (!family.empty()) {
        family += ",";
    }
    // Example: face L"Arial" yields "Arial," followed by the Latin family, the CJK family, then
    // "DejaVu Sans,sans-serif". An empty face starts directly with the Latin family.
    return family + FontRegistry::kLatinFamily + "," + FontRegistry::kCjkFamily + ",DejaVu Sans,sans-serif";
}

PangoLayout* TextLayouts::Get(const TextStyle& style, const std::wstring& text, int width) {
    ThreadCache& cache = Cache();
    Key key{style.face, style.sizePx, style.style, text, width};
    if (auto it = cache.layouts.find(key); it != cache.layouts.end()) {
        return it->second;
    }
    // Past 2048 entries the whole cache is emptied rather than evicting one. Layouts handed out
    // earlier are unreferenced then, so callers must not hold them across Get calls.
    if (cache.layouts.size() > 2048) {
        cache.Clear();
    }
    PangoLayout* layout = pango_layout_new(cache.context);
    PangoFontDescription* desc = pango_font_description_new();
    pango_font_description_set_family(desc, FamilyList(style.face).c_str());
    // Sizes below 1 are raised to 1 pixel. The absolute size is in Pango units, so 12 px becomes
    // 12 * PANGO_SCALE.
    pango_font_description_set_absolute_size(desc, std::max(1, style.sizePx) * PANGO_SCALE);
    pango_font_description_set_weight(desc,
                                      (style.style & kFontBold) ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(desc,
                                     (style.style & kFontItalic) ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    pango_layout_set_font_description(layout, desc);
    pango_font_description_free(desc);
    if (style.style & (kFontUnderline | kFontStrikeout)) {
        PangoAttrList* attrs = pango_attr_list_new();
        if (style.style & kFontUnderline) {
            pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
        }
        if (style.style & kFontStrikeout) {
            pango_attr_list_insert(attrs, pango_attr_strikethrough_new(TRUE));
        }
        pango_layout_set_attributes(layout, attrs);
        pango_attr_list_unref(attrs);
    }
    // A negative width leaves the layout unwrapped. Otherwise lines wrap at word boundaries,
    // falling back to characters, at that many pixels.
    if (width >= 0) {
        pango_layout_set_width(layout, width * PANGO_SCALE);
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    }
    const std::string utf8 = ToUtf8(text);
    pango_layout_set_text(layout, utf8.c_str(), static_cast<int>(utf8.size()));
    // The cache keeps the layout's only reference, and Clear releases it.
    cache.layouts.emplace(std::move(key), layout);
    return layout;
}

void TextLayouts::FontsChanged() {
    // Only the counter moves. Each thread rebuilds lazily on its next Get, so its cached layouts
    // remain until then.
    ++g_fontGeneration;
}

} // namespace vellum
