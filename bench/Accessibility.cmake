# A script rather than a program (it starts the host under Xvfb in desktop
# sessions of its own); the wrapper hands it the host and library of this build.
file(GENERATE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/bench_accessibility
  CONTENT "#!/bin/sh\nexec '${CMAKE_CURRENT_LIST_DIR}/accessibility_bench.sh' '$<TARGET_FILE:pdfimport-host>' '$<TARGET_FILE:pdfimport>'\n"
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
