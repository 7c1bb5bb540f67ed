# The two libraries of a folder of src/ that holds rules and widgets: the
# widget-free goodsback_NAME_core, which the commands and the widget-free
# tests link, and the widget library goodsback_NAME, which links its core
# first, then WIDGET_LINKS. Both are static; each links its list publicly.
#
#   goodsback_module_folder(NAME
#     CORE_SOURCES ...   [CORE_LINKS ...]
#     WIDGET_SOURCES ... [WIDGET_LINKS ...])
function(goodsback_module_folder name)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "" "CORE_SOURCES;WIDGET_SOURCES;CORE_LINKS;WIDGET_LINKS")
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "goodsback_module_folder(${name}): unknown arguments ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT ARG_CORE_SOURCES OR NOT ARG_WIDGET_SOURCES)
    message(FATAL_ERROR "goodsback_module_folder(${name}) needs CORE_SOURCES and WIDGET_SOURCES")
  endif()
  add_library(goodsback_${name}_core STATIC ${ARG_CORE_SOURCES})
  target_link_libraries(goodsback_${name}_core PUBLIC ${ARG_CORE_LINKS})
  add_library(goodsback_${name} STATIC ${ARG_WIDGET_SOURCES})
  target_link_libraries(goodsback_${name} PUBLIC goodsback_${name}_core ${ARG_WIDGET_LINKS})
endfunction()
