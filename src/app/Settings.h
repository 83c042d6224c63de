#pragma once

#include <QString>

// The program's one setting: the API base address. Read from the environment variable
// TUVIRA_API_URL when set and not empty, else the address chosen when the program was built.
class Settings {
public:
    // As configured, unchanged.
    static QString apiSetting();
    // Without a trailing slash: the reservation and registration requests append "/...".
    static QString apiBaseUrl();
    // With exactly one trailing slash: the sign-in appends "Login".
    static QString authBaseUrl();
};
