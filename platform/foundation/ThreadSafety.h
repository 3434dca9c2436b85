#pragma once
// The attributes of clang's thread-safety analysis (-Wthread-safety, an error in every build): a member
// a mutex guards is GUARDED_BY it, a function that expects it held REQUIRES it, a function that takes it
// itself EXCLUDES it, so a second lock on the same thread or an unguarded touch fails the build. Other
// compilers read them as nothing. Keep the header's prose for why a rule exists.

#if defined(__clang__)
#define MARLUNE_THREAD_ATTRIBUTE(x) __attribute__((x))
#else
#define MARLUNE_THREAD_ATTRIBUTE(x)
#endif

#define CAPABILITY(x) MARLUNE_THREAD_ATTRIBUTE(capability(x))
#define SCOPED_CAPABILITY MARLUNE_THREAD_ATTRIBUTE(scoped_lockable)
#define GUARDED_BY(x) MARLUNE_THREAD_ATTRIBUTE(guarded_by(x))
#define PT_GUARDED_BY(x) MARLUNE_THREAD_ATTRIBUTE(pt_guarded_by(x))
#define REQUIRES(...) MARLUNE_THREAD_ATTRIBUTE(requires_capability(__VA_ARGS__))
#define EXCLUDES(...) MARLUNE_THREAD_ATTRIBUTE(locks_excluded(__VA_ARGS__))
#define ACQUIRE(...) MARLUNE_THREAD_ATTRIBUTE(acquire_capability(__VA_ARGS__))
#define RELEASE(...) MARLUNE_THREAD_ATTRIBUTE(release_capability(__VA_ARGS__))
#define ASSERT_CAPABILITY(x) MARLUNE_THREAD_ATTRIBUTE(assert_capability(x))
#define NO_THREAD_SAFETY_ANALYSIS MARLUNE_THREAD_ATTRIBUTE(no_thread_safety_analysis)
