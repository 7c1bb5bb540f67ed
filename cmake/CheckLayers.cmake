cmake_minimum_required(VERSION 3.21)
# Fails when a source file includes a header of a folder it must not depend
# on. Each folder may include its own headers and those of the folders listed
# for it; the order mirrors the link order of the targets.
#   cmake -DSOURCE_DIR=<repo> -P CheckLayers.cmake

set(allowed_common      common)
# The workbook readers stand on Qt Core alone.
set(allowed_workbook    workbook)
set(allowed_dataservice common dataservice)
set(allowed_ui          common dataservice ui)
set(allowed_lookup      common dataservice ui lookup)
set(allowed_host        common dataservice ui host)
set(allowed_entry       common workbook dataservice ui lookup host entry)
set(allowed_queries     common dataservice ui lookup host queries)
set(allowed_module      common workbook dataservice ui lookup host entry queries module)
# The data service and the host program stay outside the module's widgets.
set(allowed_service     common dataservice service)
set(allowed_app         common dataservice host service app gallery)
# The master-data rules read files through the workbook readers and check them
# against the data service's schema.
set(allowed_masterdata  common workbook dataservice service masterdata)
# The commands that open no window use the module's widget-free rules.
set(allowed_commands    common workbook dataservice ui lookup service masterdata entry queries commands)
# The gallery library pictures the shared widgets with the entry form's columns,
# and the grid report.
set(allowed_gallery     common dataservice ui entry queries gallery)

set(folders common workbook dataservice ui lookup host entry queries module masterdata)
set(violations "")

function(check_folder folder dir)
  file(GLOB sources ${dir}/*.h ${dir}/*.cpp)
  foreach(src IN LISTS sources)
    file(STRINGS ${src} includes REGEX "^#include \"[a-z]+/")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^#include \"([a-z]+)/.*" "\\1" target_folder "${line}")
      if(NOT target_folder IN_LIST allowed_${folder})
        list(APPEND violations "${src}: ${line}")
      endif()
      # Only the entry points read the module-wide host context.
      if(line MATCHES "host/HostContext.h" AND NOT folder STREQUAL "module" AND NOT folder STREQUAL "host")
        list(APPEND violations "${src}: ${line} (only the entry points read the host context)")
      endif()
      # The host program shares only the message and entry-point headers.
      if(folder STREQUAL "app" AND target_folder STREQUAL "host"
         AND NOT line MATCHES "host/(HostMessage|ModuleEntry).h")
        list(APPEND violations "${src}: ${line} (the host program uses only the shared host headers)")
      endif()
    endforeach()
  endforeach()
  set(violations "${violations}" PARENT_SCOPE)
endfunction()

foreach(folder IN LISTS folders)
  check_folder(${folder} ${SOURCE_DIR}/src/${folder})
endforeach()
check_folder(service ${SOURCE_DIR}/service)
check_folder(app ${SOURCE_DIR}/app)
check_folder(app ${SOURCE_DIR}/app/tour)
check_folder(gallery ${SOURCE_DIR}/app/gallery)
check_folder(commands ${SOURCE_DIR}/app/commands)

if(violations)
  list(JOIN violations "\n  " text)
  message(FATAL_ERROR "Includes against the direction of dependencies:\n  ${text}")
endif()
message(STATUS "Layers: no include against the direction of dependencies")
