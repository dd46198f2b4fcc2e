#include "methods.h"

void RegisterWriterMethods() { }
