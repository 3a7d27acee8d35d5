// Lock annotations for Clang's thread-safety analysis (-Wthread-safety): they let the compiler
// check that data said to be guarded by a lock is touched only while that lock is held. Other
// compilers see nothing, so their builds are the same with or without them.
#pragma once

#if defined(__clang__)
#define VANDREL_THREAD_ANNOTATION(_Attribute) __attribute__((_Attribute))
#else
#define VANDREL_THREAD_ANNOTATION(_Attribute)
#endif

/// A type whose objects are locks; `_Kind` names it in the compiler's messages ("mutex").
#define VANDREL_CAPABILITY(_Kind) VANDREL_THREAD_ANNOTATION(capability(_Kind))
/// A type whose objects hold a lock from their construction to their destruction.
#define VANDREL_SCOPED_CAPABILITY VANDREL_THREAD_ANNOTATION(scoped_lockable)
/// A field read or written only while `_Lock` is held.
#define VANDREL_GUARDED_BY(_Lock) VANDREL_THREAD_ANNOTATION(guarded_by(_Lock))
/// A pointer (or smart pointer) whose target is used only while `_Lock` is held.
#define VANDREL_PT_GUARDED_BY(_Lock) VANDREL_THREAD_ANNOTATION(pt_guarded_by(_Lock))
/// A function that returns holding the locks named (none: the object it is called on).
#define VANDREL_ACQUIRE(...) VANDREL_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
/// A function that holds the locks named when it returns its first argument (true or false).
#define VANDREL_TRY_ACQUIRE(...) VANDREL_THREAD_ANNOTATION(try_acquire_capability(__VA_ARGS__))
/// A function that gives up the locks named (none: the object it is called on).
#define VANDREL_RELEASE(...) VANDREL_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
/// A function whose callers must hold the locks named.
#define VANDREL_REQUIRES(...) VANDREL_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
/// A function that takes the locks named itself, so its callers must not hold them.
#define VANDREL_EXCLUDES(...) VANDREL_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))
/// A function the analysis does not look into; keep it to the places its model cannot follow.
#define VANDREL_NO_THREAD_SAFETY_ANALYSIS VANDREL_THREAD_ANNOTATION(no_thread_safety_analysis)
