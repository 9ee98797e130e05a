#pragma once

// What the profile list asks of the key page: show a profile's keys, or nothing while no profile
// is chosen.

namespace kw {

class ProfileView {
public:
    virtual ~ProfileView() = default;

    // `profile` is current: its keys of the standard layer are shown and edited from now on.
    virtual void ShowProfile(int profile) = 0;
    // No profile is chosen (false) or one is again (true): the keyboard view follows.
    virtual void EnableKeys(bool enable) = 0;
};

} // namespace kw
