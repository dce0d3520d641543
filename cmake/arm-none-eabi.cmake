# Cross-compiling for the board's processor, a Cortex-M7 with a double-precision FPU,
# with the flags the board kit builds with. The images run bare-metal on QEMU's
# mps2-an500 model; platform/daisy picks its bare-metal backend from HUX_TARGET_M7.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(HUX_TARGET_M7 ON)

set(CMAKE_C_COMPILER arm-none-eabi-gcc)
set(CMAKE_CXX_COMPILER arm-none-eabi-g++)
set(CMAKE_ASM_COMPILER arm-none-eabi-gcc)
# A test program for the compiler checks could not link without our start-up code.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

set(hux_m7_cpu "-mcpu=cortex-m7 -mthumb -mfpu=fpv5-d16 -mfloat-abi=hard")
# Floating-point contraction off, as on the host: the same source gives the same
# samples on both only when neither compiler fuses a multiply and an add on its own.
set(hux_m7_common "${hux_m7_cpu} -fshort-enums -ffunction-sections -fdata-sections -ffp-contract=off")
set(CMAKE_C_FLAGS_INIT "${hux_m7_common}")
set(CMAKE_CXX_FLAGS_INIT "${hux_m7_common} -fno-exceptions -fno-rtti")
set(CMAKE_ASM_FLAGS_INIT "${hux_m7_cpu}")
# newlib-nano; our own start-up code instead of the C library's, unused sections dropped.
set(CMAKE_EXE_LINKER_FLAGS_INIT "${hux_m7_cpu} --specs=nano.specs --specs=nosys.specs -nostartfiles -Wl,--gc-sections")

set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
