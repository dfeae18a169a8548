# Replays a corpus with TMPDIR pointed at a fresh empty folder and fails when the replay leaves
# anything in it: scratch files and folders must be gone even though the children end with
# _exit, destroying nothing.
#   cmake -DREPLAY=<fuzz_replay> -DTARGET=<target> -DCORPUS=<folder> -P LeavesNoScratch.cmake
if(DEFINED ENV{TMPDIR} AND IS_DIRECTORY "$ENV{TMPDIR}")
    set(base "$ENV{TMPDIR}")
else()
    set(base "/tmp")
endif()
string(RANDOM LENGTH 12 suffix)
set(scratch "${base}/platdoc-scratch-check-${suffix}")
file(MAKE_DIRECTORY "${scratch}")

set(ENV{TMPDIR} "${scratch}")
execute_process(COMMAND "${REPLAY}" "${TARGET}" "${CORPUS}" RESULT_VARIABLE result)
file(GLOB_RECURSE left LIST_DIRECTORIES true RELATIVE "${scratch}" "${scratch}/*")
file(REMOVE_RECURSE "${scratch}")
# Without XDG_RUNTIME_DIR Qt makes its per-user runtime folder here, one shared by every run.
list(FILTER left EXCLUDE REGEX "^runtime-[^/]*$")

if(NOT result EQUAL 0)
    message(FATAL_ERROR "the replay of ${TARGET} failed: ${result}")
endif()
if(left)
    message(FATAL_ERROR "the replay of ${TARGET} left in TMPDIR: ${left}")
endif()
