// The studio's SDK layer, as far as the application shell uses it: signing
// out (the scripts hear LOGOUT with an empty text) and opening the
// publisher's sign-in again. Main thread only.
#pragma once

class YKSDK {
public:
    static void login();
    static void logout();
};
