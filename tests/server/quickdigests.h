#pragma once
// Password digests of few iterations while a test's fixture lives, for the
// tests that set and check passwords many times; a digest keeps the
// iterations it was made with, so logins check each as the server would.
#include "users/passwords.h"

class QuickDigests {
public:
    QuickDigests() { Passwords::SetIterationsForTests(1000); }
    ~QuickDigests() { Passwords::SetIterationsForTests(0); }
    QuickDigests(const QuickDigests&) = delete;
    QuickDigests& operator=(const QuickDigests&) = delete;
};
