# Writes OUTPUT, a header that defines MIS_COMMIT: the short hash of the commit
# SOURCE_DIR is checked out at ("-dirty" after it when tracked files differ from
# it), or "" when SOURCE_DIR is no git checkout of its own (a source tarball);
# and EPOCH_OUTPUT, the commit's time in seconds since 1970 (empty without one),
# which the packages take as their time stamp. Run at every build; the files are
# rewritten only when their text changes, so an unchanged checkout recompiles
# nothing.
#   cmake -DSOURCE_DIR=... -DOUTPUT=... -DEPOCH_OUTPUT=... [-DGIT=git] -P build-commit.cmake
if(NOT GIT)
  set(GIT git)
endif()

set(commit "")
set(epoch "")
execute_process(COMMAND ${GIT} -C "${SOURCE_DIR}" rev-parse --show-toplevel
  OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed ERROR_QUIET)
if(NOT failed)
  # A tarball unpacked inside some other repository must not take its commit.
  file(REAL_PATH "${SOURCE_DIR}" source)
  file(REAL_PATH "${top}" top)
  if(top STREQUAL source)
    execute_process(COMMAND ${GIT} -C "${SOURCE_DIR}" rev-parse --short=7 HEAD
      OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed ERROR_QUIET)
    if(failed)
      set(commit "")  # a repository without a commit yet
    else()
      # --no-optional-locks: a build never writes to the checkout's index.
      execute_process(COMMAND ${GIT} --no-optional-locks -C "${SOURCE_DIR}"
          status --porcelain --untracked-files=no
        OUTPUT_VARIABLE changes RESULT_VARIABLE failed ERROR_QUIET)
      if(NOT failed AND NOT changes STREQUAL "")
        string(APPEND commit "-dirty")
      endif()
      execute_process(COMMAND ${GIT} -C "${SOURCE_DIR}" log -1 --format=%ct
        OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    endif()
  endif()
endif()

function(write_if_changed file text)
  if(EXISTS "${file}")
    file(READ "${file}" old)
  endif()
  if(NOT old STREQUAL text)
    file(WRITE "${file}" "${text}")
  endif()
endfunction()

write_if_changed("${OUTPUT}"
  "// Written by cmake/build-commit.cmake: the commit mis is built from.\n#define MIS_COMMIT \"${commit}\"\n")
write_if_changed("${EPOCH_OUTPUT}" "${epoch}\n")
