#include "packages/vehicle/truck_controller.hpp"
