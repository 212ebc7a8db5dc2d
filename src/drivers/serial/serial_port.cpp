// Serial device set-up. The speed 31250 is none of the standard rates, so it
// is set through termios2 and BOTHER; <asm/termbits.h> clashes with
// <termios.h>, which is why this file keeps to the kernel's own interface.
#include "drivers/serial/serial_port.h"

#include <asm/termbits.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kadenzo::drivers {

namespace {

constexpr int COM_BASES[] = {0x3F8, 0x2F8, 0x3E8, 0x2E8};

// Raw: no line editing, no echo, no signals, no translation of CR or NL, no
// XON/XOFF (0x11 and 0x13 are MIDI data), 8 data bits, no parity, 1 stop bit.
void make_raw(termios2& t) {
    t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR |
                                        ICRNL | IXON | IXOFF | IXANY);
    t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS | CBAUD |
                                        (CBAUD << IBSHIFT));
    t.c_cflag |= CS8 | CREAD | CLOCAL | BOTHER | (BOTHER << IBSHIFT);
    t.c_ispeed = MIDI_BAUD;
    t.c_ospeed = MIDI_BAUD;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
}

int fail(int fd, const std::string& what, std::string& error) {
    error = what + ": " + std::strerror(errno);
    if (fd >= 0) ::close(fd);
    return -1;
}

}  // namespace

std::optional<int> com_port_at(int base_port) {
    for (int i = 0; i < 4; ++i) {
        if (COM_BASES[i] == base_port) return i + 1;
    }
    return std::nullopt;
}

std::string com_device(int com_port) { return "/dev/ttyS" + std::to_string(com_port - 1); }

int open_midi_serial(const std::string& path, std::string& error) {
    int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return fail(fd, "can't open " + path, error);
    if (!::isatty(fd)) {
        errno = ENOTTY;
        return fail(fd, path + " is not a serial device", error);
    }
    termios2 settings{};
    if (::ioctl(fd, TCGETS2, &settings) != 0) return fail(fd, "can't read the settings of " + path, error);
    make_raw(settings);
    if (::ioctl(fd, TCSETS2, &settings) != 0) {
        return fail(fd, "can't set " + path + " to 31250 baud", error);
    }
    // Bytes that arrived before the driver opened are not the program's input.
    ::ioctl(fd, TCFLSH, TCIFLUSH);
    error.clear();
    return fd;
}

}  // namespace kadenzo::drivers
