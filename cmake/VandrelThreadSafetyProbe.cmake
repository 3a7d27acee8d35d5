# Makes sure the lock check can fail: with the flags of VANDREL_THREAD_SAFETY, a read of guarded
# data under a TjxCriticalSection::THold must compile and the same read without it must not.
# Annotations that expand to nothing, or a compiler that ignores them, would otherwise pass
# every build without checking anything.

set(probe_include_dirs ${PROJECT_SOURCE_DIR}/libs/jxlib/src ${PROJECT_SOURCE_DIR}/libs/platform)

# vandrel_thread_safety_probe(<result-var> <body of Read()>): whether the probe class compiles.
function(vandrel_thread_safety_probe result_var read_body)
  set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
  try_compile(compiled
    SOURCE_FROM_CONTENT thread_safety_probe.cpp "#include \"u_jxCriticalSection.h\"
class TProbe {
public:
  int Read() { ${read_body} }

private:
  TjxCriticalSection FLock;
  int FValue VANDREL_GUARDED_BY(FLock) = 0;
};
int ReadProbe() { return TProbe().Read(); }
"
    CMAKE_FLAGS "-DINCLUDE_DIRECTORIES=${probe_include_dirs}"
    COMPILE_DEFINITIONS ${VANDREL_THREAD_SAFETY_FLAGS}
    CXX_STANDARD 20
    OUTPUT_VARIABLE output
    NO_CACHE)
  set(${result_var} ${compiled} PARENT_SCOPE)
  set(${result_var}_OUTPUT "${output}" PARENT_SCOPE)
endfunction()

vandrel_thread_safety_probe(held "TjxCriticalSection::THold hold(FLock); return FValue;")
vandrel_thread_safety_probe(unheld "return FValue;")
if(NOT held)
  message(FATAL_ERROR "VANDREL_THREAD_SAFETY: a read of guarded data under its lock does not compile:\n${held_OUTPUT}")
endif()
if(unheld)
  message(FATAL_ERROR "VANDREL_THREAD_SAFETY: a read of guarded data without its lock compiles; "
                      "the lock annotations are not checked by ${CMAKE_CXX_COMPILER}")
endif()
if(NOT unheld_OUTPUT MATCHES "requires holding mutex 'FLock'")
  message(FATAL_ERROR "VANDREL_THREAD_SAFETY: the probe without its lock failed for another reason:\n${unheld_OUTPUT}")
endif()
message(STATUS "VANDREL_THREAD_SAFETY: a read of guarded data without its lock is refused")
