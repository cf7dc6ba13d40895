// The allocation-failure tests ask the C heap for impossible sizes; under the sanitizers
// the heap must answer null (as it does without them) instead of stopping the program.
#if defined(__SANITIZE_ADDRESS__)
#define CORE_TEST_ASAN 1
#endif
#if defined(__SANITIZE_THREAD__)
#define CORE_TEST_TSAN 1
#endif
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CORE_TEST_ASAN 1
#endif
#if __has_feature(thread_sanitizer)
#define CORE_TEST_TSAN 1
#endif
#endif

#ifdef CORE_TEST_ASAN
extern "C" const char* __asan_default_options()
{
    return "allocator_may_return_null=1";
}
#endif
#ifdef CORE_TEST_TSAN
extern "C" const char* __tsan_default_options()
{
    return "allocator_may_return_null=1";
}
#endif
