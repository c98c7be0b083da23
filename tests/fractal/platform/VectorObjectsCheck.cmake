# The vector kernels' object files, each compiled for its own instruction
# set, must define no symbol the linker may share: an inline function they
# emit (a weak symbol) could stand in for every other file's copy, and a
# processor without that instruction set would then stop on an illegal
# instruction in plain code. Run with -DOBJECTS="a.o|b.o|..." -DNM=nm.
set(offenders "")
set(checked 0)
string(REPLACE "|" ";" objects "${OBJECTS}")
foreach(object IN LISTS objects)
  get_filename_component(name "${object}" NAME)
  if(NOT name MATCHES "(Sse2|Avx2|Avx512)\\.cpp\\.o(bj)?$")
    continue()
  endif()
  execute_process(COMMAND "${NM}" --defined-only -C "${object}"
                  OUTPUT_VARIABLE symbols RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${NM} could not read ${object}")
  endif()
  string(REPLACE "\n" ";" lines "${symbols}")
  foreach(line IN LISTS lines)
    # Weak (W, V) and unique (u) symbols; the personality routine's
    # reference is every C++ file's.
    if(line MATCHES " [WVu] " AND NOT line MATCHES "DW\\.ref\\.__gxx_personality_v0")
      string(APPEND offenders "\n  ${name}: ${line}")
    endif()
  endforeach()
  math(EXPR checked "${checked} + 1")
endforeach()
if(NOT checked)
  message(FATAL_ERROR "no vector kernel object among the ones given")
endif()
if(offenders)
  message(FATAL_ERROR "vector kernel files define shared symbols:${offenders}")
endif()
message(STATUS "${checked} vector kernel objects define no shared symbol")
