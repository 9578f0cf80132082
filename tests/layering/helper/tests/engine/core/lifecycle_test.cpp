#include "app/exe_fixture.hpp"
