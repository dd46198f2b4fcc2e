#include "../core/methods.h"

void RegisterPostingMethods() { }
