/*
 * A gtest fixture. SetUp clears the test hooks, then creates a Direct3D 8 device and a vertex
 * buffer sized for SharedVertexCount screen vertices. TearDown releases them in reverse order of
 * creation, nulls the globals and restores the 640 × 480 screen size.
 */
#pragma once
// A software Direct3D device with a small back buffer, installed in the shell globals the
// content code draws through (device, sharedVertexBuffer, screenWidth).
#include <gtest/gtest.h>

#include "base/globals.h"
#include "platform/testhooks/testhooks.h"

class DeviceTest : public testing::Test {
protected:
  static constexpr UINT BackBufferWidth = 128;
  static constexpr UINT BackBufferHeight = 96;

  void SetUp() override {
    // Clears any failure point left set by an earlier test before anything is created.
    port::resetTestHooks();
    direct3D = Direct3DCreate8(D3D_SDK_VERSION);
    ASSERT_NE(direct3D, nullptr);
    D3DPRESENT_PARAMETERS p{};
    p.BackBufferWidth = BackBufferWidth;
    p.BackBufferHeight = BackBufferHeight;
    p.BackBufferFormat = D3DFMT_X8R8G8B8;
    p.BackBufferCount = 1;
    p.SwapEffect = D3DSWAPEFFECT_DISCARD;
    p.Windowed = TRUE;
    // A fatal assertion here ends SetUp early. gtest still calls TearDown, which releases only
    // what was made.
    ASSERT_EQ(direct3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                     &p, &device),
              S_OK);
    ASSERT_EQ(device->CreateVertexBuffer(SharedVertexCount * sizeof(ScreenVertex), D3DUSAGE_WRITEONLY,
                                         ScreenVertexFormat, D3DPOOL_DEFAULT, &sharedVertexBuffer),
              S_OK);
    // The content sizes its output from these globals, not from the 128 × 96 back buffer.
    screenWidth = 640;
    screenHeight = 480;
  }

  void TearDown() override {
    if (sharedVertexBuffer) sharedVertexBuffer->Release();
    if (device) device->Release();
    if (direct3D) direct3D->Release();
    // Nulling the globals keeps the checks above, and any later release, from touching released
    // objects.
    sharedVertexBuffer = nullptr;
    device = nullptr;
    direct3D = nullptr;
    screenWidth = 640;
    screenHeight = 480;
    port::resetTestHooks();
  }
};
