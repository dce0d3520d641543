#include "sm.h"
