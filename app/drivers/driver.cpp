/*
 * Picks the concrete class for a driver kind, so a caller needs the Driver interface alone.
 */
#include "app/drivers/driver.hpp"

#include "app/drivers/autopilot.hpp"
#include "app/drivers/state_driver.hpp"

namespace hr {

std::unique_ptr<Driver> makeDriver(DriverKind kind) {
    switch (kind) {
        case DriverKind::Autopilot:
            return std::make_unique<Autopilot>();
        case DriverKind::State:
            return std::make_unique<StateDriver>();
        case DriverKind::None:
            break;
    }
    // Also reached by a value cast from outside the enumeration.
    return nullptr;
}

}  // namespace hr
