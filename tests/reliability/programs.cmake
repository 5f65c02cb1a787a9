# The real programs killed, starved of disk, missing files and waiting for the hive, driven as the
# end-to-end tests drive them (with their helpers in tests/e2e).
find_program(ZENLO_PYTHON3 python3 HINTS /usr/bin)
if(NOT ZENLO_PYTHON3 OR NOT TARGET zenlo_setup OR NOT TARGET zenlo_server)
  message(STATUS "Reliability tests of the real programs left out: no python3 or programs")
  return()
endif()
set(reliability_program_tests
    KillTest.test_twenty_kills_during_an_installation_of_1000_files_then_reruns
    KillTest.test_launcher_killed_after_setup_once_resumes_at_logon
    FullDiskTest.test_c_filling_during_the_copy_is_reported_as_a_full_disk
    FullDiskTest.test_a_newer_medium_onto_a_full_c_never_passes_old_files_for_new
    FullDiskTest.test_a_full_machine_folder_ends_with_the_report_in_its_box
    ReadOnlyTest.test_read_only_drive_c_ends_with_a_clear_report
    DamagedMediumTest.test_each_file_of_the_medium_missing_in_turn
    HeldLockTest.test_the_programs_wait_for_the_lock_and_lose_no_value)
foreach(test ${reliability_program_tests})
  add_test(NAME reliability.${test}
           COMMAND ${ZENLO_PYTHON3} ${CMAKE_CURRENT_LIST_DIR}/test_reliability.py -v ${test}
           WORKING_DIRECTORY ${CMAKE_CURRENT_LIST_DIR})
  set_tests_properties(reliability.${test} PROPERTIES
                       ENVIRONMENT "ZENLO_BIN=${CMAKE_RUNTIME_OUTPUT_DIRECTORY};PYTHONDONTWRITEBYTECODE=1"
                       TIMEOUT 900 LABELS reliability)
endforeach()
