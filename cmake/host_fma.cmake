# The DSP kit's inner loops use fused multiply-adds, one instruction on the Cortex-M7. On
# an x86-64 host without -mfma each one is emulated in double precision (the same bits,
# and what the browser build does too), which leaves the host engine about half as fast.
# So where the machine that builds has FMA instructions (every x86-64 processor of the
# last decade), the host build uses them; the samples are the same either way.
# HUX_HOST_FMA=OFF builds for any x86-64 processor, e.g. for a binary to run elsewhere.
include(CheckCXXSourceRuns)

set(HUX_HOST_FMA AUTO CACHE STRING "Use the x86-64 host's FMA instructions: AUTO (if this machine has them), ON or OFF")
set_property(CACHE HUX_HOST_FMA PROPERTY STRINGS AUTO ON OFF)

if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64)$" AND NOT EMSCRIPTEN AND NOT HUX_TARGET_M7)
  if(HUX_HOST_FMA STREQUAL "AUTO")
    set(CMAKE_REQUIRED_FLAGS -mfma)
    check_cxx_source_runs("int main() { return __builtin_cpu_supports(\"fma\") && __builtin_cpu_supports(\"avx\") ? 0 : 1; }"
                          HUX_MACHINE_HAS_FMA)
    unset(CMAKE_REQUIRED_FLAGS)
    set(hux_use_fma ${HUX_MACHINE_HAS_FMA})
  else()
    set(hux_use_fma ${HUX_HOST_FMA})
  endif()
  if(hux_use_fma)
    add_compile_options(-mfma)
  endif()
endif()
