// The client's tests run as the program does: every window, input-dialog
// mode and report handler is registered before the first test, as main()
// registers them before the main window.
#include "registry/registry.h"

#include <gtest/gtest.h>

namespace {

class EverythingRegistered : public ::testing::Environment {
public:
    void SetUp() override { RegisterAllWindowOpeners(); }
};

[[maybe_unused]] const ::testing::Environment* const kRegistered = ::testing::AddGlobalTestEnvironment(new EverythingRegistered);

} // namespace
