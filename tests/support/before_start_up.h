// Test fixture: the machine as the program finds it before start-up: freshly powered on, no song
// in memory, no ULTRASND in its environment, so that the card is looked for at 0x220.
#pragma once

#include "support/fresh_machine.h"

namespace testing_support {

class BeforeStartUp : public FreshMachine {
protected:
    void SetUp() override;
    void TearDown() override;
};

} // namespace testing_support
