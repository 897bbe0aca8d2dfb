# The loopback test servers (HTTP(S), and WebSocket on libwebsockets' server
# role), a relay that holds a server's answers back, and the test certificate
# authority, for the tests and benchmarks of network clients. Included by the
# test support folder, and by the benchmarks when the tests are not built.
if(NOT TARGET fw_testserver)
  find_package(OpenSSL REQUIRED)
  find_package(ZLIB REQUIRED)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(FW_TESTSERVER_WEBSOCKETS REQUIRED IMPORTED_TARGET libwebsockets)
  set(fw_testserver_dir ${CMAKE_SOURCE_DIR}/tests/support)
  add_library(fw_testserver STATIC
    ${fw_testserver_dir}/HoldingRelay.cpp
    ${fw_testserver_dir}/LoopbackServer.cpp
    ${fw_testserver_dir}/LoopbackSockets.cpp
    ${fw_testserver_dir}/TestCertificates.cpp
    ${fw_testserver_dir}/TlsFront.cpp
    ${fw_testserver_dir}/WebSocketTestServer.cpp)
  target_include_directories(fw_testserver PUBLIC ${fw_testserver_dir})
  target_link_libraries(fw_testserver PUBLIC OpenSSL::SSL OpenSSL::Crypto ZLIB::ZLIB Threads::Threads
    PkgConfig::FW_TESTSERVER_WEBSOCKETS)
endif()
