#include "ddf.h"
