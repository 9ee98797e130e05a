#pragma once

// The program-wide choices of the settings page, kept where the program reads them: the language in
// the user's settings, starting with the desktop session as an autostart entry. The page and
// keywright-cli both change them through this class.

#include "app/shell/settings/StartWithLogon.h"

namespace kw {

class ProgramSettings {
public:
    explicit ProgramSettings(StartWithLogon logon);

    // The entry of this user and product (AutostartFile()), starting the program installed beside
    // the running executable.
    static ProgramSettings ForThisUser();

    // The language in effect: 2052 for Chinese, 1033 for anything else.
    static int Language();
    // Makes `id` (1033 or 2052) the language of the process and stores it, creating the user's
    // settings when they are missing. False, changing nothing, for another id; false as well when
    // the id could not be stored (the process still uses it).
    static bool SelectLanguage(int id);

    bool StartsWithSession() const { return logon_.Enabled(); }
    // Writes or removes the entry; the state found on the disk afterwards.
    bool SetStartWithSession(bool on) { return logon_.Set(on); }

    // The user's settings as a first start leaves them: closing asks again, the language is stored
    // again (English stays English, any other becomes Chinese), no start with the session.
    void RestoreDefaults();

    const StartWithLogon& Logon() const { return logon_; }

private:
    StartWithLogon logon_;
};

} // namespace kw
