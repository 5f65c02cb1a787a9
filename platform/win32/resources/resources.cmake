# zenlo_windows_resources(TARGET PRODUCT INTERNAL ORIGINAL DESCRIPTION): gives a Windows program
# the product's icon, the manifest and its version information (version 1.00, fixed 1.0.0.0).
# DESCRIPTION is the FileDescription: the name Windows shows for the program (the elevation
# prompt, Task Manager).
enable_language(RC)
find_package(Python3 REQUIRED COMPONENTS Interpreter)

# Seen by the function wherever it is called.
set(ZENLO_RC_DIR ${CMAKE_CURRENT_LIST_DIR} CACHE INTERNAL "")
set(ZENLO_RC_ICON ${CMAKE_BINARY_DIR}/resources/zenlo.ico CACHE INTERNAL "")
set(zenlo_icon_pictures ${PROJECT_SOURCE_DIR}/ServerInstall/resources/icon-16.png
                        ${PROJECT_SOURCE_DIR}/ServerInstall/resources/icon-32.png)
add_custom_command(
  OUTPUT ${ZENLO_RC_ICON}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/resources
  COMMAND Python3::Interpreter ${ZENLO_RC_DIR}/make_icon.py ${ZENLO_RC_ICON} ${zenlo_icon_pictures}
  DEPENDS ${ZENLO_RC_DIR}/make_icon.py ${ZENLO_RC_DIR}/png_reader.py ${zenlo_icon_pictures}
  COMMENT "Making the programs' icon"
  VERBATIM)
add_custom_target(zenlo_windows_icon DEPENDS ${ZENLO_RC_ICON})

function(zenlo_windows_resources target product internal original description)
  set(ZENLO_RC_PRODUCT ${product})
  set(ZENLO_RC_DESCRIPTION ${description})
  set(ZENLO_RC_INTERNAL ${internal})
  set(ZENLO_RC_ORIGINAL ${original})
  set(ZENLO_RC_MANIFEST ${ZENLO_RC_DIR}/program.manifest)
  set(rc ${CMAKE_BINARY_DIR}/resources/${target}.rc)
  configure_file(${ZENLO_RC_DIR}/program.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
  add_dependencies(${target} zenlo_windows_icon)
  set_source_files_properties(${rc} PROPERTIES
    OBJECT_DEPENDS "${ZENLO_RC_ICON};${ZENLO_RC_MANIFEST}")
endfunction()

# zenlo_windows_bitmap(PNG BMP): the PNG picture as a 32-bit bitmap file, made at build time. The
# native windows draw bitmaps themselves, so no picture codec of the system (nor any library it
# would search for beside the program) is ever loaded.
function(zenlo_windows_bitmap png bmp)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)  # its target is seen where it is found
  add_custom_command(
    OUTPUT ${bmp}
    COMMAND Python3::Interpreter ${ZENLO_RC_DIR}/make_bitmap.py ${png} ${bmp}
    DEPENDS ${ZENLO_RC_DIR}/make_bitmap.py ${ZENLO_RC_DIR}/png_reader.py ${png}
    COMMENT "Making a bitmap of ${png}"
    VERBATIM)
endfunction()
