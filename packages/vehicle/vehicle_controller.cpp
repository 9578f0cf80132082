/*
 * Maps the controls even without a truck, taking speed as 0.
 */
#include "packages/vehicle/vehicle_controller.hpp"

namespace vehicle {

void VehicleController::update(float dt) {
    input_ = mapper_.update(controls, scheme(), speed(), dt);
    if (truck_) truck_->setInput(input_);
}

}  // namespace vehicle
