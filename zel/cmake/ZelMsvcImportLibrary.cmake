# cmake -DEXPORTS=linker.def -DDLL_NAME=ZelDLL.dll -DDLLTOOL=dlltool
#       -DDEF=ZelDLL.def -DLIB=ZelDLL.lib -P ZelMsvcImportLibrary.cmake
#
# Writes the module-definition file of the DLL, from the export list its
# link wrote (ld's --output-def, which names no DLL), and from it the
# import library for Visual Studio, named as MSVC names one (MinGW's
# libZelDLL.dll.a is for GNU linkers). Each file is written
# aside and renamed over its target, so a failed run leaves the old file
# or none.
foreach(var EXPORTS DLL_NAME DLLTOOL DEF LIB)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "ZelMsvcImportLibrary: ${var} is not set")
  endif()
endforeach()

file(STRINGS "${EXPORTS}" lines)
set(names)
set(in_exports FALSE)
foreach(line IN LISTS lines)
  if(line MATCHES "^EXPORTS")
    set(in_exports TRUE)
  elseif(in_exports AND line MATCHES "^[ \t]+([A-Za-z_][A-Za-z0-9_]*)")
    list(APPEND names "${CMAKE_MATCH_1}")
  endif()
endforeach()
if(NOT names)
  message(FATAL_ERROR "ZelMsvcImportLibrary: ${EXPORTS} names no export")
endif()
list(SORT names)
list(JOIN names "\n  " body)
file(WRITE "${DEF}.tmp" "LIBRARY \"${DLL_NAME}\"\nEXPORTS\n  ${body}\n")
file(RENAME "${DEF}.tmp" "${DEF}")

# dlltool names the library's symbols after its file and makes its member
# objects in the working directory: it runs in a scratch directory of its
# own, on the final name.
get_filename_component(lib_name "${LIB}" NAME)
set(scratch "${LIB}.scratch")
file(REMOVE_RECURSE "${scratch}")
file(MAKE_DIRECTORY "${scratch}")
execute_process(COMMAND "${DLLTOOL}" --input-def "${DEF}" --dllname "${DLL_NAME}"
                        --output-lib "${lib_name}"
  WORKING_DIRECTORY "${scratch}" RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT EXISTS "${scratch}/${lib_name}")
  file(REMOVE_RECURSE "${scratch}")
  message(FATAL_ERROR "ZelMsvcImportLibrary: ${DLLTOOL} failed (${status})")
endif()
file(RENAME "${scratch}/${lib_name}" "${LIB}")
file(REMOVE_RECURSE "${scratch}")
