/*
 * No session methods are registered here; the entry point is empty.
 */
#include "methods.h"

void RegisterSessionMethods() { }
