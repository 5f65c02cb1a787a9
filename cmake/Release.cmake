# The release build of the Windows programs (preset `windows-release`, used by scripts/release):
# small, stripped and byte-for-byte reproducible; each program's debug information goes to
# bin/debug/<program>.debug, named in the program by .gnu_debuglink. The test builds never come here.

# Size: -Os (the build type MinSizeRel) and dropping every function and object nothing refers to.
# The programs spend their time in system calls and waits, not in their own code, so -O2 buys them
# nothing measurable. Debug information is still made, for the separate debug files.
add_compile_options(-g -ffunction-sections -fdata-sections)
add_link_options(-Wl,--gc-sections)

# Reproducible: no build folder or checkout path in any output (__FILE__, debug information), and no
# link time in the PE header. The compiler takes its dates from SOURCE_DATE_EPOCH by itself.
add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.
                    -ffile-prefix-map=${PROJECT_BINARY_DIR}=build)
add_link_options(-Wl,--no-insert-timestamp)

# The target release-programs: a stripped copy of each program the medium carries in release/, its
# debug information in release/debug/<program>.debug, named in the copy by .gnu_debuglink. The
# programs in bin/ keep theirs.
set(ZENLO_RELEASE_DIR ${CMAKE_BINARY_DIR}/release)

function(zenlo_release_file_name target result)
  get_target_property(name ${target} OUTPUT_NAME)
  get_target_property(suffix ${target} SUFFIX)
  if(NOT name)
    set(name ${target})
  endif()
  if(NOT suffix)
    set(suffix ${CMAKE_EXECUTABLE_SUFFIX})
  endif()
  set(${result} ${name}${suffix} PARENT_SCOPE)
endfunction()

# strip and objcopy write a PE time stamp of their own, SOURCE_DATE_EPOCH when it is set: 0 keeps
# the linker's (none).
set(ZENLO_RELEASE_NO_TIME ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=0)

# Stripped before the link is added: the link's CRC is of the debug file, which stripping leaves be.
function(zenlo_release_stripped_copy target result)
  zenlo_release_file_name(${target} file)
  set(program ${ZENLO_RELEASE_DIR}/${file})
  set(debug_file ${ZENLO_RELEASE_DIR}/debug/${file}.debug)
  add_custom_command(
    OUTPUT ${program} ${debug_file}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ZENLO_RELEASE_DIR}/debug
    COMMAND ${ZENLO_RELEASE_NO_TIME} ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE:${target}>
            ${debug_file}
    COMMAND ${ZENLO_RELEASE_NO_TIME} ${CMAKE_STRIP} --strip-all -o ${program} $<TARGET_FILE:${target}>
    COMMAND ${ZENLO_RELEASE_NO_TIME} ${CMAKE_OBJCOPY} --add-gnu-debuglink=${debug_file} ${program}
    DEPENDS ${target}
    COMMENT "Release copy of ${file}"
    VERBATIM)
  set(${result} ${program} PARENT_SCOPE)
endfunction()

# Once every target exists: release-TARGET for each program, release-programs for all of them: the
# two programs and the stand-ins of the demonstration medium.
function(zenlo_release_programs)
  add_custom_target(release-programs)
  foreach(target zenlo_setup zenlo_server standin-mdac standin-postinstall standin-dbserver-setup
                 standin-winmysqladmin)
    zenlo_release_stripped_copy(${target} copy)
    add_custom_target(release-${target} DEPENDS ${copy})
    add_dependencies(release-programs release-${target})
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL zenlo_release_programs)
