# The display driver's keys and text.
pdfimport_test(NAME test_sdl_keys
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_sdl_keys.cpp
  LIBS pdfimport_platform)

# The display driver where no desktop can be reached.
pdfimport_test(NAME test_sdl_open
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_sdl_open.cpp
  LIBS pdfimport_platform desktop_test_support)

# What the framework asks of the display driver for windows a modal dialog
# keeps disabled, on the offscreen driver.
pdfimport_test(NAME test_sdl_modal_owner
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_sdl_modal_owner.cpp
  LIBS pdfimport_platform)

# Real windows under a private Xvfb, with xdotool for input and Xlib to read
# the screen and the cursor.
pdfimport_test(NAME test_sdl_display
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_sdl_display.cpp
  LIBS pdfimport_platform desktop_test_support)
# The desktop's file chooser is the fake one of the open-file dialog tests.
target_compile_definitions(test_sdl_display PRIVATE FAKE_FILE_CHOOSER="$<TARGET_FILE:fake_file_chooser>")
add_dependencies(test_sdl_display fake_file_chooser)

# The converter window through the demo host on the display: alone on the
# screen, on a desktop with a window manager and the desktop's portal, on
# Wayland, and while a page takes seconds to render.
if(TARGET pdfimport-host)
  foreach(test test_sdl_converter test_desktop_converter test_wayland_converter test_sdl_preview)
    pdfimport_test(NAME ${test}
      SOURCES ${CMAKE_CURRENT_LIST_DIR}/${test}.cpp ${CMAKE_CURRENT_LIST_DIR}/ConverterDisplayFixture.cpp
      LIBS desktop_test_support)
    add_dependencies(${test} pdfimport-host pdfimport)
    target_compile_definitions(${test} PRIVATE
      HOST_PROGRAM="$<TARGET_FILE:pdfimport-host>"
      PDFIMPORT_LIBRARY="$<TARGET_FILE:pdfimport>")
  endforeach()
endif()

# The converter window through a screen reader's client library, with the
# desktop's accessibility bus and registry in a private desktop session.
if(TARGET pdfimport-host)
  pdfimport_test(NAME test_a11y_converter
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_a11y_converter.cpp ${CMAKE_CURRENT_LIST_DIR}/ConverterDisplayFixture.cpp
    LIBS desktop_test_support)
  add_dependencies(test_a11y_converter pdfimport-host pdfimport)
  target_compile_definitions(test_a11y_converter PRIVATE
    HOST_PROGRAM="$<TARGET_FILE:pdfimport-host>"
    PDFIMPORT_LIBRARY="$<TARGET_FILE:pdfimport>")
endif()
