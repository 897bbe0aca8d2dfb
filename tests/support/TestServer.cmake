# The loopback HTTP(S) test server and the test certificate authority, for
# the tests and benchmarks of network clients. Included by the test support
# folder, and by the benchmarks when the tests are not built.
if(NOT TARGET fw_testserver)
  find_package(OpenSSL REQUIRED)
  find_package(ZLIB REQUIRED)
  set(fw_testserver_dir ${CMAKE_SOURCE_DIR}/tests/support)
  add_library(fw_testserver STATIC
    ${fw_testserver_dir}/LoopbackServer.cpp
    ${fw_testserver_dir}/TestCertificates.cpp)
  target_include_directories(fw_testserver PUBLIC ${fw_testserver_dir})
  target_link_libraries(fw_testserver PUBLIC OpenSSL::SSL OpenSSL::Crypto ZLIB::ZLIB Threads::Threads)
endif()
