#include "support/before_start_up.h"

namespace testing_support {

void BeforeStartUp::SetUp() {
    FreshMachine::SetUp();
}

void BeforeStartUp::TearDown() {
    FreshMachine::TearDown();
}

} // namespace testing_support
