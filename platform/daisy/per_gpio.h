// General-purpose pins: the C-style interface the firmware uses for outputs, inputs
// and the boot pin.
#pragma once

#include <stdint.h>

typedef enum
{
    DSY_GPIOA,
    DSY_GPIOB,
    DSY_GPIOC,
    DSY_GPIOD,
    DSY_GPIOE,
    DSY_GPIOF,
    DSY_GPIOG,
    DSY_GPIOH,
    DSY_GPIOI,
    DSY_GPIOJ,
    DSY_GPIOK,
    DSY_GPIOX,  // no port: an unconnected pin
    DSY_GPIO_LAST,
} dsy_gpio_port;

typedef struct
{
    dsy_gpio_port port;
    uint8_t       pin;
} dsy_gpio_pin;

typedef enum
{
    DSY_GPIO_MODE_INPUT,
    DSY_GPIO_MODE_OUTPUT_PP,
    DSY_GPIO_MODE_OUTPUT_OD,
    DSY_GPIO_MODE_ANALOG,
    DSY_GPIO_MODE_LAST,
} dsy_gpio_mode;

typedef enum
{
    DSY_GPIO_NOPULL,
    DSY_GPIO_PULLUP,
    DSY_GPIO_PULLDOWN,
} dsy_gpio_pull;

typedef struct
{
    dsy_gpio_pin  pin;
    dsy_gpio_mode mode;
    dsy_gpio_pull pull;
} dsy_gpio;

void    dsy_gpio_init(const dsy_gpio* p);
void    dsy_gpio_deinit(const dsy_gpio* p);
uint8_t dsy_gpio_read(const dsy_gpio* p);
void    dsy_gpio_write(const dsy_gpio* p, uint8_t state);
void    dsy_gpio_toggle(const dsy_gpio* p);
