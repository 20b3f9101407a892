#include "audio_thread_watch.h"

#include <dlfcn.h>
#include <execinfo.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>
#include <cstdint>
#include <cstdlib>

// The watch's own code sits in a section of its own, so that a call's
// caller is found past it.
#define WATCH_CODE __attribute__((section("audio_thread_watch_text")))
#define WATCH_EXPORT extern "C" __attribute__((visibility("default"))) WATCH_CODE

extern "C" char __start_audio_thread_watch_text[];
extern "C" char __stop_audio_thread_watch_text[];

namespace {

thread_local bool watching = false;
thread_local size_t heapCalls = 0;
thread_local size_t lockCalls = 0;
thread_local const char* onlyFrom = nullptr;

// AUDIO_THREAD_WATCH_TRACE=1 prints the stack of every counted call, to find
// where one comes from.
const bool tracing = [] {
    const char* v = getenv("AUDIO_THREAD_WATCH_TRACE");
    return v != nullptr && v[0] == '1';
}();

void trace(const char* what)
{
    if (!tracing)
        return;
    watching = false; // the trace's own calls are not the watched code's
    void* frames[32];
    const int n = backtrace(frames, 32);
    (void)!write(2, what, __builtin_strlen(what));
    backtrace_symbols_fd(frames, n, 2);
    watching = true;
}

bool isRuntime(const char* path)
{
    for (const char* library : {"/libc.so", "/libstdc++", "/libgcc_s", "/libm.so", "/libasan", "/libubsan", "/ld-linux"})
        if (__builtin_strstr(path, library) != nullptr)
            return true;
    return false;
}

// True when the nearest caller outside this watch and the C and C++ runtime
// lies in a module whose path contains `onlyFrom`.
WATCH_CODE __attribute__((noinline)) bool calledFromWatchedModule()
{
    if (onlyFrom == nullptr)
        return true;
    watching = false;
    void* frames[64];
    const int n = backtrace(frames, 64);
    bool result = false;
    for (int i = 0; i < n; ++i)
    {
        const char* at = static_cast<const char*>(frames[i]);
        if (at >= __start_audio_thread_watch_text && at < __stop_audio_thread_watch_text)
            continue;
        Dl_info info;
        if (dladdr(frames[i], &info) == 0 || info.dli_fname == nullptr || isRuntime(info.dli_fname))
            continue;
        result = __builtin_strstr(info.dli_fname, onlyFrom) != nullptr;
        break;
    }
    watching = true;
    return result;
}

WATCH_CODE inline void countHeap()
{
    if (watching && calledFromWatchedModule())
    {
        ++heapCalls;
        trace("audio thread watch: heap call\n");
    }
}
WATCH_CODE inline void countLock()
{
    if (watching && calledFromWatchedModule())
    {
        ++lockCalls;
        trace("audio thread watch: lock\n");
    }
}

// The first stack walk loads the unwinder: done once before any watch.
[[maybe_unused]] const int unwinderLoaded = [] {
    void* frames[4];
    return backtrace(frames, 4);
}();

} // namespace

#if defined(__SANITIZE_ADDRESS__)

extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*, size_t),
                                                          void (*onFree)(const volatile void*));

namespace {
WATCH_CODE void onMalloc(const volatile void*, size_t) { countHeap(); }
WATCH_CODE void onFree(const volatile void*) { countHeap(); }
[[maybe_unused]] const int hooksInstalled = __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree);
} // namespace

#else

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);
}

WATCH_EXPORT void* malloc(size_t size)
{
    countHeap();
    return __libc_malloc(size);
}
WATCH_EXPORT void* calloc(size_t count, size_t size)
{
    countHeap();
    return __libc_calloc(count, size);
}
WATCH_EXPORT void* realloc(void* p, size_t size)
{
    countHeap();
    return __libc_realloc(p, size);
}
WATCH_EXPORT void free(void* p)
{
    if (p != nullptr)
        countHeap();
    __libc_free(p);
}
WATCH_EXPORT void* memalign(size_t alignment, size_t size)
{
    countHeap();
    return __libc_memalign(alignment, size);
}
WATCH_EXPORT void* aligned_alloc(size_t alignment, size_t size)
{
    countHeap();
    return __libc_memalign(alignment, size);
}
WATCH_EXPORT int posix_memalign(void** out, size_t alignment, size_t size)
{
    countHeap();
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    void* p = __libc_memalign(alignment, size);
    if (p == nullptr)
        return ENOMEM;
    *out = p;
    return 0;
}

#endif

// The lock functions forward to the next definition (the C library's, or a
// sanitizer's wrapper of it), looked up before main so that no lookup runs
// inside a watched scope.
namespace {

template <typename F>
F next(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

using MutexLock = int (*)(pthread_mutex_t*);
using MutexTimedLock = int (*)(pthread_mutex_t*, const struct timespec*);
using RwLock = int (*)(pthread_rwlock_t*);
using SpinLock = int (*)(pthread_spinlock_t*);

MutexLock realMutexLock = next<MutexLock>("pthread_mutex_lock");
MutexTimedLock realMutexTimedLock = next<MutexTimedLock>("pthread_mutex_timedlock");
RwLock realReadLock = next<RwLock>("pthread_rwlock_rdlock");
RwLock realWriteLock = next<RwLock>("pthread_rwlock_wrlock");
SpinLock realSpinLock = next<SpinLock>("pthread_spin_lock");

template <typename F>
F resolved(F& f, const char* name)
{
    if (f == nullptr) // a call before this file's initialisers ran
        f = next<F>(name);
    return f;
}

} // namespace

WATCH_EXPORT int pthread_mutex_lock(pthread_mutex_t* m)
{
    countLock();
    return resolved(realMutexLock, "pthread_mutex_lock")(m);
}
WATCH_EXPORT int pthread_mutex_timedlock(pthread_mutex_t* m, const struct timespec* t)
{
    countLock();
    return resolved(realMutexTimedLock, "pthread_mutex_timedlock")(m, t);
}
WATCH_EXPORT int pthread_rwlock_rdlock(pthread_rwlock_t* l)
{
    countLock();
    return resolved(realReadLock, "pthread_rwlock_rdlock")(l);
}
WATCH_EXPORT int pthread_rwlock_wrlock(pthread_rwlock_t* l)
{
    countLock();
    return resolved(realWriteLock, "pthread_rwlock_wrlock")(l);
}
WATCH_EXPORT int pthread_spin_lock(pthread_spinlock_t* l)
{
    countLock();
    return resolved(realSpinLock, "pthread_spin_lock")(l);
}

namespace audio_thread_watch {

Scope::Scope(const char* module) : start_{heapCalls, lockCalls}
{
    onlyFrom = module;
    watching = true;
}
Scope::~Scope()
{
    watching = false;
    onlyFrom = nullptr;
}
Counts Scope::counts() const { return {heapCalls - start_.heap, lockCalls - start_.locks}; }

} // namespace audio_thread_watch
