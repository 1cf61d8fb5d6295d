// The list lock is declared with the list, in Public/Serializer.h; this header stays for the
// files that still include it.
#pragma once

#include "Public/Serializer.h"
