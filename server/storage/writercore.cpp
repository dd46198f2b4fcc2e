#include "storage/writercore.h"

#include <sched.h>
#include <unistd.h>

namespace WriterCore {

namespace {

// The cores the process was started on (its first thread's), and the last
// of them: the one the writers take.
struct Cores {
    cpu_set_t every {};
    cpu_set_t writers {};
    int writer = -1;

    Cores()
    {
        CPU_ZERO(&every);
        CPU_ZERO(&writers);
        if (::sched_getaffinity(::getpid(), sizeof every, &every) != 0 || CPU_COUNT(&every) < 2)
            return;
        for (int c = CPU_SETSIZE - 1; c >= 0; --c)
            if (CPU_ISSET(c, &every)) {
                writer = c;
                break;
            }
        CPU_SET(writer, &writers);
    }
};

const Cores& TheCores()
{
    static const Cores cores;
    return cores;
}

thread_local int t_taken = 0;

} // namespace

// A mask the system no longer allows (the cores were changed from outside)
// is refused by the kernel: the thread then stays where it is.
void Take()
{
    const Cores& cores = TheCores();
    if (cores.writer < 0 || t_taken++ > 0)
        return;
    ::sched_setaffinity(0, sizeof cores.writers, &cores.writers);
}

void Leave()
{
    const Cores& cores = TheCores();
    if (cores.writer < 0 || t_taken <= 0 || --t_taken > 0)
        return;
    ::sched_setaffinity(0, sizeof cores.every, &cores.every);
}

void OnEveryCore()
{
    const Cores& cores = TheCores();
    t_taken = 0;
    if (cores.writer >= 0)
        ::sched_setaffinity(0, sizeof cores.every, &cores.every);
}

int Core() { return TheCores().writer; }

} // namespace WriterCore
