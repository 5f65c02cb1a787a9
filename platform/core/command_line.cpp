// Windows command-line rules (being written).
#include "platform/command_line.h"
