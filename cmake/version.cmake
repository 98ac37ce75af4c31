# rxq_version: an interface library whose header says the project's version (RXQ_VERSION).
configure_file(${CMAKE_CURRENT_LIST_DIR}/rxq_version.h.in ${PROJECT_BINARY_DIR}/generated/rxq_version.h @ONLY)
add_library(rxq_version INTERFACE)
target_include_directories(rxq_version INTERFACE ${PROJECT_BINARY_DIR}/generated)
