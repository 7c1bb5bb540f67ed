# Exporting the grid report of 100 000 returnable-goods rows to XLSX, CSV and
# PDF: times, file sizes, and the PDF's time per page early and late.
add_executable(bench_report_export ${CMAKE_CURRENT_LIST_DIR}/bench_report_export.cpp)
target_link_libraries(bench_report_export PRIVATE goodsback_queries_core)
