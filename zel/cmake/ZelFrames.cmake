# Frame regression tests for Zel programs, on the zel-frames tool.
#
# zel_add_frame_test(NAME name
#                    COMMAND program [args...]      # a target or a path
#                    SCRIPT script.zel              # its `capture` lines are the frames
#                    BASELINES dir                  # dir/NAME.png, one per captured NAME.png
#                    [TOLERANCE t] [MAX_PIXELS p] [TIMEOUT s] [WORKING_DIRECTORY dir]
#                    [LAUNCHER command [args...]])
#
# registers the CTest test `name`, which runs `zel-frames check`, and the
# build target `name_update_frames`, which runs `zel-frames update` and so
# writes the baselines again. The target `update_frames` updates every frame
# test of the project: `cmake --build build --target update_frames`.
# Relative paths are taken from the current source directory; without
# WORKING_DIRECTORY the program runs in a fresh scratch directory.
# With LAUNCHER the check runs through that command (one that gives the
# program a display, such as a private X server or compositor) and with
# zel-frames --display, in real windows; it checks the baselines that the
# headless test writes, so it has no update target of its own.
include_guard(GLOBAL)

function(zel_add_frame_test)
  cmake_parse_arguments(F "" "NAME;SCRIPT;BASELINES;TOLERANCE;MAX_PIXELS;TIMEOUT;WORKING_DIRECTORY"
                        "COMMAND;LAUNCHER" ${ARGN})
  foreach(required NAME COMMAND SCRIPT BASELINES)
    if(NOT F_${required})
      message(FATAL_ERROR "zel_add_frame_test: ${required} is missing")
    endif()
  endforeach()
  if(F_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "zel_add_frame_test(${F_NAME}): unknown arguments ${F_UNPARSED_ARGUMENTS}")
  endif()
  list(GET F_COMMAND 0 program)
  list(REMOVE_AT F_COMMAND 0)
  set(program_depends)
  if(TARGET ${program})
    set(program_depends ${program})
    set(program $<TARGET_FILE:${program}>)
  endif()
  get_filename_component(script "${F_SCRIPT}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  get_filename_component(baselines "${F_BASELINES}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  set(common --script "${script}" --baselines "${baselines}")
  if(F_WORKING_DIRECTORY)
    get_filename_component(workdir "${F_WORKING_DIRECTORY}" ABSOLUTE
                           BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    list(APPEND common --workdir "${workdir}")
  endif()
  if(F_TIMEOUT)
    list(APPEND common --timeout ${F_TIMEOUT})
  endif()
  set(limits)
  if(DEFINED F_TOLERANCE)
    list(APPEND limits --tolerance ${F_TOLERANCE})
  endif()
  if(DEFINED F_MAX_PIXELS)
    list(APPEND limits --max-pixels ${F_MAX_PIXELS})
  endif()

  if(F_LAUNCHER)
    add_test(NAME ${F_NAME}
      COMMAND ${F_LAUNCHER} $<TARGET_FILE:Zel::zel-frames> check --display ${common} ${limits}
              -- ${program} ${F_COMMAND})
  else()
    add_test(NAME ${F_NAME}
      COMMAND $<TARGET_FILE:Zel::zel-frames> check ${common} ${limits} -- ${program} ${F_COMMAND})
  endif()
  # Tests that share a work directory write the same captures there: one at a time.
  if(F_WORKING_DIRECTORY)
    set_tests_properties(${F_NAME} PROPERTIES RESOURCE_LOCK "${workdir}")
  endif()
  if(F_LAUNCHER)
    return()
  endif()
  add_custom_target(${F_NAME}_update_frames
    COMMAND $<TARGET_FILE:Zel::zel-frames> update ${common} -- ${program} ${F_COMMAND}
    COMMENT "Writing the baselines of ${F_NAME}"
    VERBATIM)
  get_target_property(tool Zel::zel-frames ALIASED_TARGET)
  if(tool)
    list(APPEND program_depends ${tool})  # built in this project
  endif()
  if(program_depends)
    add_dependencies(${F_NAME}_update_frames ${program_depends})
  endif()
  if(NOT TARGET update_frames)
    add_custom_target(update_frames)
  endif()
  add_dependencies(update_frames ${F_NAME}_update_frames)
endfunction()
