/* The baseline of the Windows programming pace: a plain Winsock
   stop-and-wait client that locks a boot loader with a query and sends it
   data chunks, each after the answer to the one before (blocking receive,
   no event loop, no timer). Prints "chunks seconds". Built and run by
   tests/windows/check_windows.py under the same wine as the tool.
     plain_loader_client ADDRESS PORT CHUNKS */
#include <winsock2.h>
#include <ws2tcpip.h>
#include <stdio.h>
#include <stdlib.h>

static int Ask(SOCKET s, const struct sockaddr_in* to, unsigned char* request, int length, unsigned seq,
               unsigned char* reply)
{
    request[4] = (unsigned char)(seq >> 8);
    request[5] = (unsigned char)seq;
    for (int attempt = 0; attempt < 50; ++attempt) {
        sendto(s, (const char*)request, length, 0, (const struct sockaddr*)to, sizeof *to);
        for (;;) {
            int got = recv(s, (char*)reply, 256, 0);
            if (got == SOCKET_ERROR)
                break; /* time-out: send again */
            if (got >= 18 && (unsigned)(reply[4] << 8 | reply[5]) == (seq & 0xFFFF))
                return got;
        }
    }
    return -1;
}

int main(int argc, char** argv)
{
    if (argc < 4)
        return 2;
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    struct sockaddr_in local = {0};
    local.sin_family = AF_INET;
    bind(s, (struct sockaddr*)&local, sizeof local);
    DWORD wait = 200;
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, (const char*)&wait, sizeof wait);
    struct sockaddr_in to = {0};
    to.sin_family = AF_INET;
    to.sin_port = htons((unsigned short)atoi(argv[2]));
    inet_pton(AF_INET, argv[1], &to.sin_addr);
    const int chunks = atoi(argv[3]);

    unsigned char request[31] = {0x5A, 0xA5, 0, 0, 0, 0, 3};
    unsigned char reply[256];
    unsigned seq = 1000;
    if (Ask(s, &to, request, 7, seq++, reply) < 0)
        return 1;
    request[2] = reply[10];
    request[3] = reply[11];
    request[6] = 4;
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    for (int i = 0; i < chunks; ++i) {
        for (int b = 0; b < 24; ++b)
            request[7 + b] = (unsigned char)(i * 24 + b);
        if (Ask(s, &to, request, 31, seq++, reply) < 0)
            return 1;
    }
    QueryPerformanceCounter(&end);
    printf("%d %.6f\n", chunks, (double)(end.QuadPart - start.QuadPart) / (double)frequency.QuadPart);
    return 0;
}
