#pragma once
// Creation context handed through frame and view creation. Nothing in this layer reads it; it
// keeps the framework's creation signatures.
struct CCreateContext {
    void* m_pReserved = nullptr;
};
