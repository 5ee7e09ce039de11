pkg_check_modules(BENCH_PREVIEW REQUIRED IMPORTED_TARGET poppler zlib)
add_executable(bench_preview ${CMAKE_CURRENT_LIST_DIR}/preview_bench.cpp)
target_include_directories(bench_preview PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(bench_preview PRIVATE pdfimport_dialog pdfimport_resources pdfimport_preview
  PkgConfig::BENCH_PREVIEW)
