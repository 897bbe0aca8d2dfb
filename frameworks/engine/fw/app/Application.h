// The application object of the platform the engine is built for.
#pragma once

#include "app/Application-ios.h"
