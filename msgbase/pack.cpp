#include "msgbase/pack.h"
