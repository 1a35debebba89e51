# `mis --version` names the commit the program is built from. The commit is
# looked up at every build (a commit or checkout needs no new configure), into a
# header that only src/commands/arguments.cpp includes; its time goes to the
# packages (cmake/packaging.cmake).
find_program(GIT_EXECUTABLE git)
set(MIS_COMMIT_HEADER ${CMAKE_BINARY_DIR}/generated/commands/build_commit.h)
set(MIS_COMMIT_EPOCH ${CMAKE_BINARY_DIR}/generated/commit_epoch)
add_custom_target(mis_commit
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DOUTPUT=${MIS_COMMIT_HEADER}
    -DEPOCH_OUTPUT=${MIS_COMMIT_EPOCH} -DGIT=${GIT_EXECUTABLE}
    -P ${CMAKE_CURRENT_LIST_DIR}/build-commit.cmake
  BYPRODUCTS ${MIS_COMMIT_HEADER} ${MIS_COMMIT_EPOCH}
  VERBATIM)
add_dependencies(mis_commands mis_commit)
target_include_directories(mis_commands PRIVATE ${CMAKE_BINARY_DIR}/generated)
