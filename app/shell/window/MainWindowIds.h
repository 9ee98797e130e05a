#pragma once

// Control ids and tab items of the main window's frame. Pages use ids of their own (see
// PageRoutes.cpp); the frame's ids stay below them.

namespace kw::mainwindow {

// Caption.
inline constexpr unsigned kCloseButton = 41;
inline constexpr unsigned kMinimiseButton = 42;
inline constexpr unsigned kWebsiteButton = 44;
inline constexpr unsigned kStoreButton = 45;
inline constexpr unsigned kTitleText = 46;
inline constexpr unsigned kBattery = 47;
inline constexpr unsigned kConnectionIcon = 48;
inline constexpr unsigned kLogo = 58;
inline constexpr unsigned kCaption = 59;
// Navigation and pages.
inline constexpr unsigned kTabControl = 49;
inline constexpr unsigned kTabStrip = 50;
inline constexpr unsigned kFirstPageArea = 51; // one page area per tab item, in item order
inline constexpr unsigned kPageIcon = 39;
inline constexpr unsigned kPageTitle = 40;
// Home.
inline constexpr unsigned kDeviceList = 56;
inline constexpr unsigned kStatusText = 57;

// Tab items: index in the tab control → the item's id, which names the page.
inline constexpr int kTabHome = 0;
inline constexpr int kTabKeys = 1;
inline constexpr int kTabMacros = 2;
inline constexpr int kTabLighting = 3;
inline constexpr int kTabSettings = 4;
inline constexpr int kTabCount = 5;
inline constexpr unsigned kTabItemIds[kTabCount] = {0, 1, 2, 3, 5};

// Texts of the window's section in the language files.
inline constexpr int kTextClose = 1;
inline constexpr int kTextMinimise = 2;
inline constexpr int kTextWebsite = 3;
inline constexpr int kTextHome = 50;
inline constexpr int kTextKeysTab = 54;
inline constexpr int kTextConnected = 60;
inline constexpr int kTextNotConnected = 61;
inline constexpr int kTextCloseHides = 171;
inline constexpr int kTextCloseEnds = 172;

} // namespace kw::mainwindow
